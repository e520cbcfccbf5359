#define F(x) [x]
a /* one \
 two */ F(1 \
 ,) b
next
c /* three \
 four */ F(\
 2)
last
