int x;
print(y);
int_x = (int)z;
abc
