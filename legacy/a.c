int x;
no
last int