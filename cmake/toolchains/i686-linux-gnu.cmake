# Builds for a 32-bit PC.
set(vornel_triplet i686-linux-gnu)
set(vornel_multiarch i386-linux-gnu)
set(vornel_qemu i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux_gnu_cross.cmake)
