// Filled by the export layer.
