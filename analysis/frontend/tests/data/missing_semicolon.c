/* Makes anadrive return status 1 and leave no database, as FamilyWordsAndAMissingSemicolon
   expects. */
int value(void)
{
  int x = 1
  return x;
}
