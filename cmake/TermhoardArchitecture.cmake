# The kit's name for the consumer's architecture, from its pointer size:
# x86 for 4 bytes, x64 for 8, empty for any other.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_termhoard_arch x64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_termhoard_arch x86)
else()
    set(_termhoard_arch "")
endif()
