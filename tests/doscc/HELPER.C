/* The other half of OLDPROG.C. */
triple(n)
{
    return n * 3;
}
