#endif
inner line
