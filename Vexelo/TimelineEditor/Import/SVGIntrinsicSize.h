#pragma once

// Measuring SVG text is model logic shared with the exporter; it lives in the model layer.
#include "Vexelo/Model/SVGIntrinsicSize.h"
