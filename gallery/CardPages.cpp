// Pages of the cards, the loan summary and the tips.
#include "Catalogue.h"

namespace gallery {

void addCardPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
