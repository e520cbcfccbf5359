


X is absent

