
a   


next
c   [2]


last
