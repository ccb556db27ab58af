// Pages of the circular progress view and the steppers.
#include "Catalogue.h"

namespace gallery {

void addProgressPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
