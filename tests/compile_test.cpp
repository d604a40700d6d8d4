// placeholder for the compiler tests
