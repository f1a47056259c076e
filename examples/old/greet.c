#include <stdio.h>

/* Print a greeting. */
int main(void)
{
    int count = 3;
    for (int i = 0; i < count; i++)
        printf("Hello, world\n");
    return 0;
}
