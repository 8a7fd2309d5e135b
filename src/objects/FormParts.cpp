/*
 * Keeps the single installed form-parts maker; it stays nil until SetFormParts is called.
 */
#include "objects/FormParts.h"

namespace {
TFormParts* formParts = nullptr;
}

TFormParts* FormParts() { return formParts; }
void SetFormParts(TFormParts* parts) { formParts = parts; }
