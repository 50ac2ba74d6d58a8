/* The smallest program that can carry a version resource. */
int programEntry(void)
{
    return 0;
}
