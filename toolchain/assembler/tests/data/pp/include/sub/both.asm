both in sub
