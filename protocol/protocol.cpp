// Filled by the protocol layer.
