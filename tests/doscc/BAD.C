/* Fails on line 4. */
main()
{
    int x = ;
    return x;
}
