local line
