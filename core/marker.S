/* The export marker: one dynamic symbol naming an empty routine. Its name
   holds line breaks, which only a quoted assembler name can spell. */
	.text
	.p2align 4
	.type .Lbrimel_marker, @function
.Lbrimel_marker:
	ret
	.globl "\r\n\r\n<<< Based on Brimel >>>\r\n\r\n"
	.set "\r\n\r\n<<< Based on Brimel >>>\r\n\r\n", .Lbrimel_marker
	.section .note.GNU-stack,"",@progbits
