#include <stdio.h>
#include <stdlib.h>

/* Print a greeting, as often as asked. */
int main(int argc, char **argv)
{
    int count = argc > 1 ? atoi(argv[1]) : 3;
    for (int i = 0; i < count; i++)
        printf( "Hello, world\n" );
    return 0;
}
