#set V 1+2*3
1+2*3 = V
#set V (1+2)*3
(1+2)*3 = V
#set V 8-2-1
8-2-1 = V
#set V 1<<2+1
1<<2+1 = V
#set V 2-3
2-3 = V
#set V 3-2
3-2 = V
#set V -1 < 0
-1 < 0 = V
#set V 0xFFFFFFFF < 0
0xFFFFFFFF < 0 = V
#set V 7/0
7/0 = V
#set V 7%0
7%0 = V
#set V 1<<32
1<<32 = V
#set V 1<<-1
1<<-1 = V
#set V -8>>1
-8>>1 = V
#set V 0x80000000>>4
0x80000000>>4 = V
#set V H'FF
H'FF = V
#set V h'10
h'10 = V
#set V B'101
B'101 = V
#set V Q'17
Q'17 = V
#set V D'99
D'99 = V
#set V 0b101
0b101 = V
#set V 0B1H
0B1H = V
#set V 017
017 = V
#set V 0d17
0d17 = V
#set V 0D1H
0D1H = V
#set V 0x
0x = V
#set V 0b
0b = V
#set V 09
09 = V
#set V 12U
12U = V
#set V 12LU
12LU = V
#set V 12UL
12UL = V
#set V 12uu
12uu = V
#set V 'A'
'A' = V
#set V 'ab'
'ab' = V
#set V 'abcde'
'abcde' = V
#set V '\n'
'\n' = V
#set V UNDEFINED_NAME
UNDEFINED_NAME = V
#set V !0
!0 = V
#set V ~0
~0 = V
#set V -(2)
-(2) = V
#set V +5
+5 = V
#set V 5 == 5
5 == 5 = V
#set V 5 != 5
5 != 5 = V
#set V 6 & 3
6 & 3 = V
#set V 6 ^ 3
6 ^ 3 = V
#set V 6 | 3
6 | 3 = V
#set V 1 && 0
1 && 0 = V
#set V 1 || 0
1 || 0 = V
#set V 3 >= 3
3 >= 3 = V
#set V 3 <= 2
3 <= 2 = V
#set V -7/2
-7/2 = V
#set V -7%2
-7%2 = V
#set V 0x80000000/-1
0x80000000/-1 = V
#set V 0x80000000%-1
0x80000000%-1 = V
#set V 0-0x80000000/-1
0-0x80000000/-1 = V
#set V 99999999999
99999999999 = V
#set V 
(empty) = V
#set V (1
(1 = V
#set V 1 2
1 2 = V
#set V 1 +
1 + = V
#set V ()
() = V
#set V 1 = 2
1 = 2 = V
#set V 1 ? 2
1 ? 2 = V
#set V "str"
'dq'str'dq' = V
#set V 1, 2
1, 2 = V
#set V (1))
(1)) = V
#set V ((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))
((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))) = V
#set V (((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))) = V
