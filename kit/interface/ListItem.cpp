/*
 * Constructs list rows; the default Update leaves their size unchanged.
 */
#include "ListItem.h"

BListItem::BListItem(uint32 outlineLevel, bool expanded)
	: fOutlineLevel(outlineLevel),
	  fExpanded(expanded)
{
}

BListItem::~BListItem() = default;

void BListItem::Update(BView*, const BFont*)
{
}
