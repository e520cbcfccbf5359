µ	mov r0, r1	; 測定
