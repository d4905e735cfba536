# Driver sources that include no Windows header; the native build compiles and tests them.
set(PORTABLE_SOURCES
    ${CMAKE_SOURCE_DIR}/host/log_format.cpp
    ${CMAKE_SOURCE_DIR}/host/data_folder.cpp
    ${CMAKE_SOURCE_DIR}/control/model_profile.cpp
    ${CMAKE_SOURCE_DIR}/link/bcp_frame.cpp
    ${CMAKE_SOURCE_DIR}/link/busy_poll.cpp
    ${CMAKE_SOURCE_DIR}/link/link_codes.cpp
    ${CMAKE_SOURCE_DIR}/link/port_spec.cpp
)
