;M>1
before
