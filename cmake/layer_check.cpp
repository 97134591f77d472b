// The program quorrin_layer_check links every object of one layer into: it calls nothing, since the
// link alone tells whether the layer needs only the layers below it.
int main() { return 0; }
