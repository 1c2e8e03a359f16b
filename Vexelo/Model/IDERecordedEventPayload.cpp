#include "Vexelo/Model/IDERecordedEventPayload.h"
