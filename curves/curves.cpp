// Filled by the curves layer.
