// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.
