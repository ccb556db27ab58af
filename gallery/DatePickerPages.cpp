// Pages of the linear date picker.
#include "Catalogue.h"

namespace gallery {

void addDatePickerPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
