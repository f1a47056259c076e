/* A small C file for the Dp filters.
   It has block comments, line comments and strings. */
#include <stdio.h>

int main(void) {
	int count = 0;  // counts the lines
	const char* s = "// not a comment";
	for (int i = 0; i < 10; ++i) {
		count += i;  /* inner */
	}
	printf("%d\n", count);
	return 0;
}
