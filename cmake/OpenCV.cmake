# The OpenCV modules the project uses, from Debian's per-module packages (the umbrella
# libopencv-dev would pull the whole toolkit). Headers stay private to the .cpp files that use them.
if(NOT TARGET Vexelo::OpenCV)
  find_path(VEXELO_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  add_library(Vexelo::OpenCV INTERFACE IMPORTED GLOBAL)
  target_include_directories(Vexelo::OpenCV SYSTEM INTERFACE ${VEXELO_OPENCV_INCLUDE_DIR})
  foreach(module core imgproc objdetect dnn)
    find_library(VEXELO_OPENCV_${module} opencv_${module} REQUIRED)
    target_link_libraries(Vexelo::OpenCV INTERFACE ${VEXELO_OPENCV_${module}})
  endforeach()
endif()
