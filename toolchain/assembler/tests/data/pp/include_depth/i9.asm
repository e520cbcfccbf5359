depth 9
