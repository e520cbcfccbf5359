#macro SELF
SELF
#endm
SELF
done
