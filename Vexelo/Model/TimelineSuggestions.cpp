#include "Vexelo/Model/TimelineSuggestions.h"
