// The developer self-test of "test job": a test job with one picture step and a test
// standard, then the picture "image3.bmp" of the current folder column by column
// through the interpreter itself. Runs inside Execute, under the port lock.
#pragma once

// False at the first failing step, whose reason is then the last error.
bool RunImageSelfTest();
