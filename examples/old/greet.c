#include <stdio.h>

/* Print the greeting once. */
int main(void)
{
    int count = 3;
    for (int i = 0; i < count; i++)
        printf("Hello, world\n");
    return 0;
}
