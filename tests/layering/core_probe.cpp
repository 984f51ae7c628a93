// Built with brisqa_core's include path alone: every core layer is reachable.
#include "models/sale_cart.h"
#include "platform/raw_printer.h"
#include "printing/nota_sem_valor.h"
#include "printing/printer_controller.h"
#include "services/api_service.h"
