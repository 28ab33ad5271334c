// Cadrelle: splits a movie into still images.

#include "CadrelleMain.h"

int main(int argc, char** argv)
{
	return cadrelle_main(argc, argv);
}
