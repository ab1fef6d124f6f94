# Builds for a 64-bit ARM machine (a Raspberry Pi 3 or later under a 64-bit system).
set(vornel_triplet aarch64-linux-gnu)
set(vornel_multiarch aarch64-linux-gnu)
set(vornel_qemu aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux_gnu_cross.cmake)
