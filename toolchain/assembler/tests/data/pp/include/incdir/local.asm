local in incdir
