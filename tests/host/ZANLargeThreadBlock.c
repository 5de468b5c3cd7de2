/* A library whose thread-local block is larger than the build allows the engine's: the
 * check that the build runs on the engine must refuse it. */
__thread char zanTestThreadBlock[256];
