// Built with brisqa_core's include path alone: a UI header is out of reach, so this must not
// compile.
#include "services/api_service.h"
#include "widgets/message_dialog.h"
