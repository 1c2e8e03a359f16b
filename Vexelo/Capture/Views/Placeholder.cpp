namespace vexelo {}
