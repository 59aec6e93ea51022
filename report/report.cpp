// Filled by the report layer.
