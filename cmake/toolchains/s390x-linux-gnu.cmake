# Builds for a big-endian machine (IBM Z).
set(vornel_triplet s390x-linux-gnu)
set(vornel_multiarch s390x-linux-gnu)
set(vornel_qemu s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux_gnu_cross.cmake)
