/*
 * Feeds CheckerFindsTheThreeErrors, which matches one finding per function by its position, so
 * keep the layout.
 */
#include <stddef.h>

int null_deref(void)
{
  int *p = NULL;
  return *p;
}

int uninitialised(void)
{
  int x;
  return x;
}

int overrun(void)
{
  int a[4];
  a[4] = 1;
  return a[0];
}
