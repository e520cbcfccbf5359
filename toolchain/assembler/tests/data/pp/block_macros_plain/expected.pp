


before

m 1
after



r
r
end
