‚int q;
x int
