/* A host that includes the full <windows.h> beside the driver's header, in the order
 * HOST_WINDOWS_FIRST or HOST_WINSOCK2_AFTER picks; compiled as C and as C++, ANSI and UNICODE, by
 * windows_host_check.cmake, which reads which function the calls refer to. */
#if defined(HOST_WINDOWS_FIRST)
#include <windows.h>
#include "spectro_driver.h"
#elif defined(HOST_WINSOCK2_AFTER)
#include "spectro_driver.h"
#include <winsock2.h>
#include <windows.h>
#else
#include "spectro_driver.h"
#include <windows.h>
#endif

int host_adds_job(const char* path)
{
    return AddJob(path);
}
