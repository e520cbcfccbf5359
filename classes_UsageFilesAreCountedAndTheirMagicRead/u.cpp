
rest