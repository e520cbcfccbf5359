from INC604
