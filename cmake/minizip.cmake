# minizip (over zlib) for the zip archive classes in files/, as the target `minizip`.
# Natively the system's library (libminizip-dev). For the Windows build the pinned
# Debian source package (scripts/minizip-version), fetched into the build tree at
# configure time and compiled for mingw against mingw's static zlib, so the DLL
# needs no zlib or minizip DLL beside it.
if(WIN32)
    execute_process(
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-minizip.sh ${CMAKE_BINARY_DIR}/deps/minizip
        OUTPUT_VARIABLE MINIZIP_SOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE fetch_result)
    if(NOT fetch_result EQUAL 0)
        message(FATAL_ERROR "Could not fetch the minizip source package; run scripts/setup.sh as root")
    endif()
    find_library(ZLIB_STATIC NAMES libz.a REQUIRED)
    add_library(minizip STATIC
        ${MINIZIP_SOURCE_DIR}/ioapi.c ${MINIZIP_SOURCE_DIR}/zip.c ${MINIZIP_SOURCE_DIR}/unzip.c)
    # Included as <minizip/zip.h>, as the system's headers are.
    set(MINIZIP_INCLUDE ${CMAKE_BINARY_DIR}/deps/include)
    file(MAKE_DIRECTORY ${MINIZIP_INCLUDE})
    file(CREATE_LINK ${MINIZIP_SOURCE_DIR} ${MINIZIP_INCLUDE}/minizip SYMBOLIC)
    target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_INCLUDE})
    # No archive of ours carries a password; the cipher code stays out.
    target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)
    target_compile_options(minizip PRIVATE -w)
    target_link_libraries(minizip PUBLIC ${ZLIB_STATIC})
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET GLOBAL minizip)
    add_library(minizip INTERFACE)
    target_link_libraries(minizip INTERFACE PkgConfig::MINIZIP)
endif()
